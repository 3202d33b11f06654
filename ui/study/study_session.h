#pragma once

// The study open in the program: its file, what its windows hold of it, and whether that differs from the file.

#include "io/study_file.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace rlc {

/// Asks for the name of a study to open; empty when the user gives up. Tests set one in place of Qt's dialog.
using OpenNameChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>;

/// Sets the chooser "Apri studio..." asks and returns the previous one; an empty one restores Qt's file dialog.
OpenNameChooser SetOpenNameChooser(OpenNameChooser chooser);

/// What one window keeps of a study: it writes its part into a study and takes it back from one.
class StudyPart {
public:
    virtual ~StudyPart() = default;

    /// Writes what this window shows into its keys of `study`, leaving the others as they are.
    virtual void SaveInto(Study& study) const = 0;

    /// Shows its keys of `study`, computing nothing.
    virtual void LoadFrom(const Study& study) = 0;
};

/// The open study: the file it came from or was saved to, the title and notes, and the windows' parts. It is changed
/// when what the parts would write differs from the file's bytes, so undoing an edit by hand leaves it unchanged.
class StudySession : public QObject {
    Q_OBJECT

public:
    /// Makes a session with no file, whose messages and dialogs open over `window`.
    explicit StudySession(QWidget* window);

    /// Adds a window's part; its keys come from the study the session holds.
    void AddPart(StudyPart* part);

    /// Removes a part that closes, keeping what it held, so that a later save still writes it.
    void RemovePart(StudyPart* part);

    /// Returns the study the parts make now, over the keys of the file opened (those of a newer version included).
    Study Capture() const;

    /// Reads the study in `fileName` and gives it to every part; on a file that cannot be read, says why over the
    /// window and changes nothing. Returns whether it was opened.
    bool Open(const QString& fileName);

    /// Gives every part `study`, read already from `fileName` (by the command line), without reading the file again.
    void Open(const QString& fileName, const Study& study);

    /// Asks whether to keep unsaved changes, then for a study to open ("Apri studio...").
    bool AskAndOpen();

    /// "Salva studio": writes the study to its file, or asks for one when it has none. Returns whether it was written.
    bool Save();

    /// "Salva studio con nome...": asks for a file and writes the study there.
    bool SaveAs();

    /// Before the program closes or another study opens: asks whether to save a changed study. Returns whether to go
    /// on (saved, discarded, or nothing to ask); false when the user cancelled.
    bool MaybeKeepChanges();

    /// Tells whether the study differs from its file; a session with no file is changed once it has a title or notes.
    bool IsChanged() const;

    /// Returns the file's name without its folder and extension, or an empty text with no file.
    QString Name() const;

    /// Returns `caption` with the study's name after a dash while a study is open: "Circuito RLC serie — nome".
    QString WindowTitle(const QString& caption) const;

    /// Returns the study's title and notes.
    const std::string& Title() const { return m_study.title; }
    const std::string& Notes() const { return m_study.notes; }

    /// Sets the title and notes ("Titolo e note...").
    void SetTitleAndNotes(const std::string& title, const std::string& notes);

    /// Tells the session that a part changed, so that the window title and the changed mark follow.
    void PartChanged();

signals:
    /// The file, its name, the title or notes, or whether the study is changed, may differ.
    void Changed();

    /// A study was opened and given to the parts: a window that keeps a part may need to open to show it.
    void Opened(const Study& study);

private:
    bool WriteTo(const QString& fileName);

    QWidget* m_window;
    std::vector<StudyPart*> m_parts;
    Study m_study;            // the study opened, with what closed parts left in it
    QString m_fileName;       // empty while no file holds the study
    std::string m_savedBytes; // the file's bytes as read or written
};

} // namespace rlc
