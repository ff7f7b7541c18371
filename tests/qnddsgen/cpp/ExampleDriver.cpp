// Runs one of the C++ example programs, chosen by module mode, style and
// role ("namespace Standard publication", ...), with unbuffered output so
// that a parent reading the pipe sees every line when it is printed.
#include <stdio.h>
#include <string.h>

// Two macros taking the same mode word declare the example functions and build the table rows that
// point to them. The main function compares its three arguments with each row, runs the first
// match and passes its result on as the exit status. The word "namespace" can be a macro argument
// here because it is only pasted into names or turned into a string.
#define QNDDS_EXAMPLES_OF(mode)                                                                    \
    int example_##mode##_Standard_publication();                                                   \
    int example_##mode##_Standard_subscription();                                                  \
    int example_##mode##_Extension_publication();                                                  \
    int example_##mode##_Extension_subscription();                                                 \
    int example_##mode##_Simplify_publication();                                                   \
    int example_##mode##_Simplify_subscription();
QNDDS_EXAMPLES_OF(namespace)
QNDDS_EXAMPLES_OF(prefix)

#define QNDDS_EXAMPLE_ENTRIES(mode)                                                                \
    {#mode, "Standard", "publication", example_##mode##_Standard_publication},                     \
    {#mode, "Standard", "subscription", example_##mode##_Standard_subscription},                   \
    {#mode, "Extension", "publication", example_##mode##_Extension_publication},                   \
    {#mode, "Extension", "subscription", example_##mode##_Extension_subscription},                 \
    {#mode, "Simplify", "publication", example_##mode##_Simplify_publication},                     \
    {#mode, "Simplify", "subscription", example_##mode##_Simplify_subscription},

int main(int argc, char** argv)
{
    struct Entry {
        const char* mode;
        const char* style;
        const char* role;
        int (*run)();
    };
    // Each row ends in a comma, so the two expansions stand side by side without a separator.
    const Entry entries[] = {QNDDS_EXAMPLE_ENTRIES(namespace) QNDDS_EXAMPLE_ENTRIES(prefix)};
    setvbuf(stdout, NULL, _IONBF, 0);
    for (const Entry& e : entries) {
        // The count is tested first, so argv[1] to argv[3] are read only when they exist.
        if (argc == 4 && strcmp(argv[1], e.mode) == 0 && strcmp(argv[2], e.style) == 0 &&
            strcmp(argv[3], e.role) == 0) {
            return e.run();
        }
    }
    // Reached for a wrong argument count as well as for an unknown combination.
    fprintf(stderr, "usage: %s namespace|prefix Standard|Extension|Simplify publication|subscription\n", argv[0]);
    return 2;
}
