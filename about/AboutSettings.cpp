/*
 * Defines the shared strings from build macros, which must expand to string literals.
 */
#include "AboutSettings.h"

const QString SupportMailAddress = QStringLiteral(PIPSTACK_SUPPORT_MAIL);
const QString HomePageAddress = QStringLiteral(PIPSTACK_HOME_PAGE);
const QString CopyrightText = QStringLiteral(PIPSTACK_COPYRIGHT);
