#pragma once
// The two calls of the inih parser that the INI reader makes, for the
// Windows build, which has no inih package: same contract, standard settings.
#ifdef __cplusplus
extern "C" {
#endif

typedef int (*ini_handler)(void* user, const char* section, const char* name, const char* value);

// 0 on success, -1 when the file cannot be opened, else the first bad line.
int ini_parse(const char* filename, ini_handler handler, void* user);
int ini_parse_string(const char* string, ini_handler handler, void* user);

#ifdef __cplusplus
}
#endif
