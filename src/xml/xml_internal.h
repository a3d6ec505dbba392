// Pieces shared by the reader, the writer and the value functions of the XML
// tree; not for use outside src/xml.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The value decoder without its UTF-8 step: CDATA unwrapping, then references.
QString XmlDecodeText(QStringView aValue, bool bTrimCData);
// Whether XmlDecodeText would change aValue.
inline bool XmlTextNeedsDecoding(QStringView aValue, bool bTrimCData) {
  return (bTrimCData && aValue.size() >= 12 && aValue.startsWith(u"<![CDATA[")) ||
         (aValue.size() > 3 && aValue.contains(u'&'));
}
// Appends the writer's encoded form of aValue (see XmlEncodeValue).
void XmlAppendEncoded(QByteArray& aOut, QStringView aValue, bool bEnableXmlEncoding);
