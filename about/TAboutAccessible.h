#pragma once

// The About box on the accessibility bus: described by the program's name
// and version, its two links as links that can be pressed, its picture named.
void InstallAboutAccessible();
