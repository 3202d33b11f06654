#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>
#include <QXmlStreamReader>

#include <string>
#include <vector>

namespace rlc::testing_support {

/// Returns the fields of a CSV row as the shared row check takes them.
inline std::vector<std::string> Fields(const QStringList& row)
{
    std::vector<std::string> fields;
    for (const QString& field : row)
        fields.push_back(field.toStdString());
    return fields;
}

/// Returns the number of points of each polyline an SVG file draws in the trace's red; `parsed` tells it read whole.
inline QList<int> RedPolylines(const QByteArray& svg, bool* parsed)
{
    QList<int> polylines;
    QXmlStreamReader xml(svg);
    QString stroke;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("g") && xml.attributes().hasAttribute(QStringLiteral("stroke")))
            stroke = xml.attributes().value(QStringLiteral("stroke")).toString();
        if (xml.name() == QLatin1String("polyline") && stroke == QLatin1String("#ff0000"))
            polylines.append(int(
                xml.attributes().value(QStringLiteral("points")).split(QLatin1Char(' '), Qt::SkipEmptyParts).size()));
    }
    *parsed = !svg.isEmpty() && !xml.hasError();
    return polylines;
}

} // namespace rlc::testing_support
