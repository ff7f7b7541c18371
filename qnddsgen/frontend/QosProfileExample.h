#pragma once
// Writes the example QoS profile file for the XML example kinds.
bool writeQosProfileFile();
