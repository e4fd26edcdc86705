#pragma once

// The records dialog on the accessibility bus: the ten rows as a table of
// rank, name and steps, and the Close picture as a button that can be
// pressed. Built only when an assistive technology asks for it.
void InstallTopTenAccessible();
