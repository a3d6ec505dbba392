// Font names stored in documents ("Times New Roman", "Arial", "Courier New", ...)
// are those of another platform. Here they resolve to installed fonts with the
// same metrics, so texts keep their widths and wrap where they were designed to.
//
// ResolveFontFamily asks the font system (fontconfig substitutes the free
// metric-compatible families on its own) and checks what it would really use
// (QFontInfo); when that is not the metric-compatible family although it is
// installed, the family is named explicitly. Other names are returned as they
// are, and the font system picks its nearest match. Results are cached; any
// thread may call. Needs a QGuiApplication.
#pragma once

#include <QFont>
#include <QString>

// The metric-compatible family for a stored name, or an empty string when
// there is none ("Arial" -> "Liberation Sans"). Without regard to case.
QString MetricCompatibleFamily(const QString& aName);

// The family to ask for when a document names aName.
QString ResolveFontFamily(const QString& aName);

// aFont with its family resolved as above.
QFont ResolvedFont(const QFont& aFont);
