#include "Main.h"

// Image-set commands.

void TConsole::SalvarClick(QObject *) {}
