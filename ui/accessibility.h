#pragma once

#include <QAccessible>

class QString;
class QWidget;

namespace rlc {

/// Installs, once, the accessible interfaces of the pictures and of the widgets marked with MarkAsTextValue.
void InstallAccessibleInterfaces();

/// Makes `widget` read by assistive technology in `role`, with the text of its Qt property `property` as its value;
/// call before anything queries it.
void MarkAsTextValue(QWidget& widget, const char* property, QAccessible::Role role);

/// Tells assistive technology that the value `widget` shows is now `value`, as its accessible value reads it.
void NotifyValueChanged(QWidget& widget, const QString& value);

} // namespace rlc
