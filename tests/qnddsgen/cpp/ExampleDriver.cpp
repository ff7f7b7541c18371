// Runs one of the C++ example programs, chosen by style and role
// ("Standard publication", ...), with unbuffered output so that a parent
// reading the pipe sees every line when it is printed.
#include <stdio.h>
#include <string.h>

int example_Standard_publication();
int example_Standard_subscription();
int example_Extension_publication();
int example_Extension_subscription();
int example_Simplify_publication();
int example_Simplify_subscription();

int main(int argc, char** argv)
{
    struct Entry {
        const char* style;
        const char* role;
        int (*run)();
    };
    const Entry entries[] = {
        {"Standard", "publication", example_Standard_publication},
        {"Standard", "subscription", example_Standard_subscription},
        {"Extension", "publication", example_Extension_publication},
        {"Extension", "subscription", example_Extension_subscription},
        {"Simplify", "publication", example_Simplify_publication},
        {"Simplify", "subscription", example_Simplify_subscription},
    };
    setvbuf(stdout, NULL, _IONBF, 0);
    for (const Entry& e : entries) {
        if (argc == 3 && strcmp(argv[1], e.style) == 0 && strcmp(argv[2], e.role) == 0) {
            return e.run();
        }
    }
    fprintf(stderr, "usage: %s Standard|Extension|Simplify publication|subscription\n", argv[0]);
    return 2;
}
