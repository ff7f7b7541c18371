#pragma once
// Built-in texts of "template/Makefile" and "template/template.mak".
extern const char* const kMakefileTemplate;
extern const char* const kConfigurationTemplate;
