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
    return QCoreApplication::installTranslator(translator);
}

} // namespace rlc
