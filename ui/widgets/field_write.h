#pragma once

// How the program writes a number into a field a person types in: short, in the fields' own notation, undoable.

#include <QString>

class QLineEdit;

namespace rlc {

/// The most significant digits a number the program writes into a field has.
inline constexpr int kWrittenFieldDigits = 6;

/// Returns `value` in the fields' notation (an SI prefix the fields read, "1.59155k", "4.7u") in the fewest
/// significant digits, at most six, that read back to it, or rounded to six where none does.
QString FieldNumberText(double value);

/// Returns the number FieldNumberText(value) reads back as: what a command reading that field computes with.
double WrittenFieldValue(double value);

/// Replaces the text of `field` with `text` as an edit of its own, so that the field's undo (Ctrl+Z) brings the
/// previous text back; nothing happens where the text is already there.
void WriteFieldText(QLineEdit& field, const QString& text);

} // namespace rlc
