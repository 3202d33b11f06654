#include "text/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace rlc {

namespace {

// Qt asks for a few of its file dialog's texts ("Folder", "Drive") under a context its Italian catalogue does not
// have yet; the catalogue has them under the dialog's own context.
class FileTypeTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char*, int n) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        const QString text = QCoreApplication::translate("QFileDialog", sourceText, nullptr, n);
        return text == QLatin1String(sourceText) ? QString() : text;
    }
};

// Qt's Italian catalogue leaves the modifier key's name in English, so menus would show "Shift+Invio" beside "Canc";
// an Italian keyboard and the program's own texts call it "Maiusc". Installed after the catalogue, so it is asked first.
class KeyNames : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (qstrcmp(context, "QShortcut") == 0 && qstrcmp(sourceText, "Shift") == 0)
            return QStringLiteral("Maiusc");
        return {};
    }
};

} // namespace

QLocale ItalianLocale() { return QLocale(QLocale::Italian, QLocale::Italy); }

bool InstallItalianQtTranslations()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(ItalianLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(new FileTypeTexts(QCoreApplication::instance()));
    return QCoreApplication::installTranslator(translator) &&
           QCoreApplication::installTranslator(new KeyNames(QCoreApplication::instance()));
}

} // namespace rlc
