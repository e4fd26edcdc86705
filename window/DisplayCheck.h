#pragma once

// Where no display can be opened, Qt aborts with a hint to reinstall the
// application. Called once before the application object is made, this turns
// that into one line on the standard error, "pipstack: cannot open a display:"
// and why, and exit status 1 without a core dump. Qt's messages of a start
// that succeeds are passed on unchanged once the display is open.
void ExitPlainlyWithoutDisplay();
