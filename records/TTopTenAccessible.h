#pragma once

// The records dialog on the accessibility bus: the ten rows as a table of
// rank, name and steps, and the Close picture as a button that can be
// pressed, and, while an assistive technology is on, reached with Tab after
// the name box. The table is made when something first reads it.
void InstallTopTenAccessible();
