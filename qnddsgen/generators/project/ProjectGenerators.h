#pragma once
// Makes the project writers known to the driver.
void installProjectWriters();
