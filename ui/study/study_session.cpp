/*
 * Keeps the study in two layers: m_study, with the opened keys and what departed parts left
 * behind, and the live parts, whose contents Capture writes over a copy of it. Opening pushes a
 * study out to the parts; saving runs the other way, from Capture through WriteStudy to the file.
 * The serialised form at the last open or save stays in m_savedBytes, and comparing it with a
 * fresh capture tells whether a study with a file is changed.
 */
#include "study/study_session.h"
#include "view/study_texts.h"

#include "export/plot_export.h"
#include "plot/figure.h"
#include "files/read_file.h"
#include "files/whole_file.h"
#include "text/translations.h"
#include "widgets/controls.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIODevice>
#include <QMessageBox>
#include <QScopeGuard>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace rlc {

namespace {

struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::StudySession)
};

QString Filter() { return Tr::tr("Studio del circuito RLC (*.rlcstudio)"); }

OpenNameChooser& CurrentOpenNameChooser()
{
    static OpenNameChooser chooser;
    return chooser;
}

// Qt's own file dialog, in Italian whatever the desktop's language, as the save dialogs are.
QString AskForOpenName(QWidget* parent, const QString& caption, const QString& filter)
{
    // A default-constructed QLocale copies the current default, which the scope guard puts back on
    // either return below.
    const QLocale previous;
    QLocale::setDefault(ItalianLocale());
    const auto restore = qScopeGuard([&previous] { QLocale::setDefault(previous); });
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

OpenNameChooser SetOpenNameChooser(OpenNameChooser chooser)
{
    return std::exchange(CurrentOpenNameChooser(), std::move(chooser));
}

StudySession::StudySession(QWidget* window) : QObject(window), m_window(window) {}

void StudySession::AddPart(StudyPart* part)
{
    // Parts are held as bare pointers, so a part has to be removed before it is destroyed.
    m_parts.push_back(part);
    part->LoadFrom(m_study);
}

void StudySession::RemovePart(StudyPart* part)
{
    // This calls into the part, so what its SaveInto reads must still be alive here. The keys then
    // live on in m_study, where later captures find them.
    part->SaveInto(m_study);
    m_parts.erase(std::remove(m_parts.begin(), m_parts.end(), part), m_parts.end());
}

Study StudySession::Capture() const
{
    // The parts write into a copy, in the order they were added, so m_study stays as it was.
    Study study = m_study;
    for (const StudyPart* part : m_parts)
        part->SaveInto(study);
    return study;
}

bool StudySession::IsChanged() const
{
    const Study now = Capture();
    // Without a file there are no saved bytes to compare with, so values typed into the parts
    // alone do not count as a change.
    if (m_fileName.isEmpty())
        return !now.title.empty() || !now.notes.empty();
    return WriteStudy(now) != m_savedBytes;
}

QString StudySession::Name() const
{
    // Shown as a message shows a file's name: a line break or a character that reorders the title is made visible.
    return m_fileName.isEmpty() ? QString()
                                : DisplayFileName(QByteArray::fromStdString(StudyNameOfFile(
                                      QFile::encodeName(QFileInfo(m_fileName).fileName()).toStdString())));
}

QString StudySession::WindowTitle(const QString& caption) const
{
    if (m_fileName.isEmpty())
        return caption;
    return QString::fromStdString(StudyWindowTitle(caption.toStdString(), Name().toStdString(), IsChanged()));
}

void StudySession::SetTitleAndNotes(const std::string& title, const std::string& notes)
{
    m_study.title = title;
    m_study.notes = notes;
    // The figure heading is kept outside the session, so it has to be set again wherever the title
    // or notes are replaced, here and in Open.
    SetFigureHeading({QString::fromStdString(title), QString::fromStdString(notes)});
    emit Changed();
}

void StudySession::PartChanged() { emit Changed(); }

bool StudySession::Open(const QString& fileName)
{
    const QString shown = DisplayFileName(QFile::encodeName(fileName));
    StudyError error;
    std::optional<Study> study;
    QString why;
    // Read no further than a study can be, so that a huge file or a device is refused without taking the memory.
    if (const std::optional<QByteArray> bytes =
            ReadNamedFile(QFile::encodeName(fileName), kStudyMaxBytes, FileKind::Regular, why))
        study = ReadStudy(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())), error);
    else
        error.message = why.toStdString();
    // A failed read and a failed parse both arrive here with no study, before any member has been
    // touched.
    if (!study) {
        ReportMessage(m_window, QString::fromStdString(StudyOpenRefusal(shown.toStdString(), error.message)));
        return false;
    }
    Open(fileName, *study);
    return true;
}

void StudySession::Open(const QString& fileName, const Study& study)
{
    m_study = study;
    SetFigureHeading({QString::fromStdString(m_study.title), QString::fromStdString(m_study.notes)});
    for (StudyPart* part : m_parts)
        part->LoadFrom(m_study);
    m_fileName = fileName;
    emit Opened(m_study);
    // The baseline is a fresh capture rather than the bytes read, and is taken only after Opened,
    // because a window that opens on that signal may add a part whose keys alter the capture.
    // Taken earlier, a study just opened could already count as changed.
    m_savedBytes = WriteStudy(Capture());
    emit Changed();
}

bool StudySession::AskAndOpen()
{
    // Answering Discard resets nothing, so giving up in the file chooser afterwards leaves the
    // current study open with its unsaved edits.
    if (!MaybeKeepChanges())
        return false;
    const QString fileName = CurrentOpenNameChooser()
                                 ? CurrentOpenNameChooser()(m_window, Tr::tr("Apri studio"), Filter())
                                 : AskForOpenName(m_window, Tr::tr("Apri studio"), Filter());
    return !fileName.isEmpty() && Open(fileName);
}

bool StudySession::WriteTo(const QString& fileName)
{
    // Serialised once, so that the bytes written are exactly those kept as the baseline below.
    const std::string bytes = WriteStudy(Capture());
    const bool written = WriteWholeFile(m_window, fileName, [&](QIODevice& device, QString& reason) {
        if (const std::string tooLarge = StudyTooLargeToSave(bytes); !tooLarge.empty()) {
            reason = QString::fromStdString(tooLarge); // nothing is written: a file it would refuse helps no one
            return false;
        }
        if (device.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()))
            return true;
        reason = device.errorString();
        return false;
    });
    // After a failure the old name and baseline stay, so unsaved changes still count as such and
    // the next Save goes to the earlier file.
    if (written) {
        m_fileName = fileName;
        m_savedBytes = bytes;
        emit Changed();
    }
    return written;
}

bool StudySession::Save() { return m_fileName.isEmpty() ? SaveAs() : WriteTo(m_fileName); }

bool StudySession::SaveAs()
{
    QString filter = Filter();
    QString fileName = ChooseSaveName(m_window, Tr::tr("Salva studio con nome"),
                                      m_fileName.isEmpty() ? Tr::tr("studio.rlcstudio") : m_fileName, filter, &filter);
    if (fileName.isEmpty())
        return false;
    // The comparison ignores case, so a name typed with the extension in capitals does not get a
    // second one.
    if (!fileName.endsWith(QString::fromLatin1(kStudyExtension.data(), kStudyExtension.size()), Qt::CaseInsensitive))
        fileName += QString::fromLatin1(kStudyExtension.data(), kStudyExtension.size());
    return WriteTo(fileName);
}

bool StudySession::MaybeKeepChanges()
{
    if (!IsChanged())
        return true;
    const QString question = m_fileName.isEmpty()
                                 ? Tr::tr("Lo studio con il titolo e le note scritti non è stato salvato. Salvarlo?")
                                 : Tr::tr("Lo studio %1 è stato modificato. Salvare le modifiche?").arg(Name());
    const auto answer = QMessageBox::question(m_window, Tr::tr("Circuito RLC serie"), question,
                                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                              QMessageBox::Save);
    // Save returns false when the user leaves the save dialog or the write fails, so the caller
    // stops instead of dropping the changes.
    if (answer == QMessageBox::Save)
        return Save();
    return answer == QMessageBox::Discard;
}

} // namespace rlc
