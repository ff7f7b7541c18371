#pragma once
// Fills the C++ slots of the generator line-ups.
void installCppGenerators();
