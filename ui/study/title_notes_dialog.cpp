/*
 * Builds a small form over copies of the title and notes it is given. Nothing is written back from
 * here: whoever runs the dialog reads both texts from the accessors, and has to check that it was
 * accepted, since they return what the widgets hold even after a cancel.
 */
#include "study/title_notes_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace rlc {

TitleNotesDialog::TitleNotesDialog(const std::string& title, const std::string& notes, QWidget* parent)
    : QDialog(parent), m_title(new QLineEdit(QString::fromStdString(title), this)),
      m_notes(new QPlainTextEdit(QString::fromStdString(notes), this))
{
    setObjectName(QStringLiteral("TitleNotesDialog"));
    setWindowTitle(tr("Titolo e note"));
    m_title->setObjectName(QStringLiteral("StudyTitle"));
    m_notes->setObjectName(QStringLiteral("StudyNotes"));
    m_title->setAccessibleName(tr("Titolo dello studio"));
    m_notes->setAccessibleName(tr("Note dello studio"));
    // Without this, Tab would be typed into the notes and could not move the focus on to the
    // buttons.
    m_notes->setTabChangesFocus(true);
    auto* form = new QFormLayout;
    form->addRow(tr("&Titolo:"), m_title);
    form->addRow(tr("&Note:"), m_notes);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(tr("Il titolo e le note compaiono in cima a ogni figura, immagine, PDF e stampa."), this));
    layout->addWidget(buttons);
    resize(480, 320);
}

std::string TitleNotesDialog::Title() const { return m_title->text().toStdString(); }

// Lines are separated by a newline character in the string returned.
std::string TitleNotesDialog::Notes() const { return m_notes->toPlainText().toStdString(); }

} // namespace rlc
