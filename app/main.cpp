#include "controls.h"
#include "form1.h"
#include "module1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Circuito RLC serie"));
    QApplication::setDesktopFileName(QStringLiteral("org.example.CircuitoRLC"));
    QApplication::setWindowIcon(rlc::WindowIcon());
    rlc::InstallItalianQtTranslations();

    rlc::Module1 state;
    rlc::Form1 form1(state);
    form1.show();
    // The program ends when its last window closes, whichever window that is.
    return QApplication::exec();
}
