#pragma once
// Fills the Java slots of the generator line-ups.
void installJavaGenerators();
