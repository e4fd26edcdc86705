#pragma once

// The About box on the accessibility bus: its two links as links that can be
// pressed, and, while an assistive technology is on, reached with Tab and
// followed with Enter or Space; its picture named.
void InstallAboutAccessible();
