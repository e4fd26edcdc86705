#pragma once

#include <QString>

// Chosen when the program is built (CMake cache variables PIPSTACK_SUPPORT_MAIL,
// PIPSTACK_HOME_PAGE and PIPSTACK_COPYRIGHT); each is shown and acted on alike.
extern const QString SupportMailAddress;
extern const QString HomePageAddress;
extern const QString CopyrightText;
