#pragma once

// "Titolo e note...": the dialog in which a teacher writes the study's title and notes.

#include <QDialog>

#include <string>

class QLineEdit;
class QPlainTextEdit;

namespace rlc {

/// A title on one line and notes on as many as wanted, with OK and Annulla.
class TitleNotesDialog : public QDialog {
    Q_OBJECT

public:
    /// Makes the dialog over `parent`, showing `title` and `notes`.
    TitleNotesDialog(const std::string& title, const std::string& notes, QWidget* parent);

    /// Returns the title as the dialog holds it.
    std::string Title() const;

    /// Returns the notes as the dialog holds them.
    std::string Notes() const;

private:
    QLineEdit* m_title;
    QPlainTextEdit* m_notes;
};

} // namespace rlc
