#pragma once

class QLabel;
class QString;
class QWidget;

namespace rlc {

/// Installs, once, the accessible interfaces of the pictures, the result fields and the plot area.
void InstallAccessibleInterfaces();

/// Makes a label read by assistive technology as a result whose value is its text; call before anything queries it.
void MarkAsResult(QLabel& label);

/// Tells assistive technology that the value `widget` shows is now `value`, as its accessible value reads it.
void NotifyValueChanged(QWidget& widget, const QString& value);

} // namespace rlc
