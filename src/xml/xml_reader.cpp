// The reader: a tolerant scanner over 8-bit (Windows-1250, or UTF-8 when the
// declaration says so) or UTF-16 little-endian input that builds the tree
// through the same operations a program uses.
#include "xml/xml_data.h"

#include "base/code_page.h"
#include "xml/xml_internal.h"

#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <cstring>

class TXmlReader {
public:
  static bool Load(TXmlData& aXml, const QByteArray& aData);

private:
  template <typename CharT> static bool Parse(TXmlData& aXml, const CharT* aText, qsizetype aSize);
};

namespace {

// White space and control characters, as trimming treats them.
template <typename CharT> inline bool IsBlank(CharT c) {
  return unsigned(c) <= 0x20;
}

template <typename CharT> inline void Trim(const CharT*& b, const CharT*& e) {
  while (b < e && IsBlank(*b)) ++b;
  while (e > b && IsBlank(e[-1])) --e;
}

// The next aWhat at or after p, outside a pair of quotation marks or apostrophes.
template <typename CharT>
const CharT* FindOutsideQuotes(const CharT* p, const CharT* e, CharT aWhat) {
  CharT quote = 0;
  for (; p < e; ++p) {
    const CharT c = *p;
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == aWhat) {
      return p;
    } else if (c == '"' || c == '\'') {
      quote = c;
    }
  }
  return nullptr;
}

inline const unsigned char* FindChar(const unsigned char* p, const unsigned char* e,
                                     unsigned char c) {
  return static_cast<const unsigned char*>(std::memchr(p, c, size_t(e - p)));
}

inline const char16_t* FindChar(const char16_t* p, const char16_t* e, char16_t c) {
  for (; p < e; ++p)
    if (*p == c) return p;
  return nullptr;
}

template <typename CharT> const CharT* FindSeq(const CharT* p, const CharT* e, const char* aSeq) {
  const qsizetype n = qsizetype(std::strlen(aSeq));
  for (; e - p >= n; ++p) {
    p = FindChar(p, e - n + 1, CharT(aSeq[0]));
    if (!p) return nullptr;
    qsizetype k = 1;
    while (k < n && p[k] == CharT(aSeq[k])) ++k;
    if (k == n) return p;
  }
  return nullptr;
}

template <typename CharT> bool StartsWith(const CharT* p, const CharT* e, const char* aSeq) {
  for (; *aSeq; ++aSeq, ++p)
    if (p >= e || *p != CharT(*aSeq)) return false;
  return true;
}

// Text of a slice. Names and values of 8-bit input are in the code page, or
// UTF-8 when the document declares it.
struct TSliceText {
  bool Utf8 = false;
  QString Scratch;

  QStringView View(const unsigned char* b, const unsigned char* e) {
    if (Utf8) {
      Scratch = QString::fromUtf8(QByteArrayView(reinterpret_cast<const char*>(b), e - b));
    } else {
      Scratch.resize(e - b); // keeps its capacity: no allocation per slice
      QChar* d = Scratch.data();
      for (; b < e; ++b, ++d) *d = QChar(*b < 0x80 ? char16_t(*b) : AnsiCharToUnicode(*b));
    }
    return Scratch;
  }
  QStringView View(const char16_t* b, const char16_t* e) { return QStringView(b, e - b); }
};

} // namespace

template <typename CharT>
bool TXmlReader::Parse(TXmlData& aXml, const CharT* aText, qsizetype aSize) {
  const CharT* const end = aText + aSize;
  const CharT* p = aText;
  const CharT* textStart = aText;
  bool selfClosedSinceOpen = false;
  TSliceText slice;

  auto poolValue = [&](const CharT* b, const CharT* e) {
    const QStringView text = slice.View(b, e);
    if (!XmlTextNeedsDecoding(text, aXml.FTrimCData)) return aXml.PoolValue(text);
    return aXml.PoolValue(XmlDecodeText(text, aXml.FTrimCData));
  };
  auto setText = [&](const CharT* b, const CharT* e) {
    Trim(b, e);
    if (b == e || !aXml.FCurrentSection || selfClosedSinceOpen) return;
    aXml.FCurrentSection->ValueID = poolValue(b, e);
  };

  while (true) {
    const CharT* lt = FindChar(p, end, CharT('<'));
    if (!lt) break;
    if (StartsWith(lt + 1, end, "![")) {
      // A CDATA section (or anything "<![") is text up to "]]>".
      const CharT* close = FindSeq(lt + 3, end, "]]>");
      if (!close) break;
      p = close + 3;
      continue;
    }
    setText(textStart, lt);
    const CharT* tagEnd = nullptr;
    if (lt + 1 < end && lt[1] == '?') {
      const CharT* q = lt + 2;
      while ((tagEnd = FindOutsideQuotes(q, end, CharT('>'))) && tagEnd[-1] != '?') q = tagEnd + 1;
      if (!tagEnd) return false;
      if (!aXml.FRootElement && sizeof(CharT) == 1) {
        const QString decl = slice.View(lt, tagEnd).toString().toLower();
        qsizetype at = decl.indexOf(u"encoding=");
        if (at >= 0) {
          at += 9;
          while (at < decl.size() && decl[at] != u'"' && decl[at] != u'\'') ++at;
          if (at < decl.size()) {
            const qsizetype close = decl.indexOf(decl[at], at + 1);
            if (close > at && QStringView(decl).mid(at + 1, close - at - 1) == u"utf-8") {
              aXml.FEncoding = TXmlEncoding::Utf8;
              slice.Utf8 = true;
            }
          }
        }
      }
    } else if (StartsWith(lt + 1, end, "!--")) {
      // Comments may hold quotes and ">"; they run to "-->".
      const CharT* close = FindSeq(lt + 4, end, "-->");
      if (!close) return false;
      tagEnd = close + 2;
    } else if (lt + 1 < end && lt[1] == '!') {
      tagEnd = FindOutsideQuotes(lt + 2, end, CharT('>'));
      if (!tagEnd) return false;
    } else if (lt + 1 < end && lt[1] == '/') {
      tagEnd = FindOutsideQuotes(lt + 2, end, CharT('>'));
      if (!tagEnd) return false;
      const CharT* b = lt + 2;
      const CharT* e = tagEnd;
      Trim(b, e);
      aXml.CloseSectionV(slice.View(b, e));
    } else {
      tagEnd = FindOutsideQuotes(lt + 1, end, CharT('>'));
      if (!tagEnd) return false;
      const bool selfClosing = tagEnd[-1] == '/' && tagEnd - 1 > lt;
      const CharT* nameEnd = lt + 1;
      while (nameEnd < tagEnd && !IsBlank(*nameEnd) && *nameEnd != '/' && *nameEnd != '"' &&
             *nameEnd != '\'')
        ++nameEnd;
      const int level = aXml.FCurrentSection ? int(aXml.FCurrentSection->Level) + 1
                        : aXml.FRootElement  ? 1
                                             : 0;
      if (level >= XmlMaxDepth) return false;
      const TStringPair* name = aXml.PoolName(slice.View(lt + 1, nameEnd));
      aXml.OpenSectionP(name);
      selfClosedSinceOpen = false;

      // Attributes: name up to "=", value up to a blank, "/" or ">" outside quotes.
      const CharT* a = nameEnd;
      const CharT* const attrEnd = tagEnd;
      while (a < attrEnd) {
        const CharT* eq = FindOutsideQuotes(a, attrEnd, CharT('='));
        if (!eq) break;
        const CharT* nb = a;
        const CharT* ne = eq;
        Trim(nb, ne);
        const TStringPair* attrName = aXml.PoolName(slice.View(nb, ne));
        const CharT* vb = eq + 1;
        while (vb < attrEnd && IsBlank(*vb)) ++vb;
        const CharT* ve = vb;
        CharT quote = 0;
        for (; ve < attrEnd; ++ve) {
          const CharT c = *ve;
          if (quote) {
            if (c == quote) quote = 0;
          } else if (IsBlank(c) || c == '/') {
            break;
          } else if (c == '"' || c == '\'') {
            quote = c;
          }
        }
        a = ve;
        Trim(vb, ve);
        if (vb < ve && (*vb == '"' || *vb == '\'')) {
          ++vb;
          if (vb < ve) --ve;
        }
        aXml.AppendAttributeP(attrName, poolValue(vb, ve));
      }
      if (selfClosing) {
        aXml.CloseSectionV(name ? QStringView(name->Data) : QStringView());
        selfClosedSinceOpen = true;
      }
    }
    p = tagEnd + 1;
    textStart = p;
  }
  return aXml.FRootElement && (!aXml.FCurrentSection || aXml.FCurrentSection == aXml.FRootElement);
}

bool TXmlReader::Load(TXmlData& aXml, const QByteArray& aData) {
  aXml.Clear();
  aXml.FEncoding = TXmlEncoding::Ansi;
  aXml.FTriedLoadingW = false;
  aXml.FTriedLoadingA = false;
  if (aData.size() < 5) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(aData.constData());
  const bool bom = bytes[0] == 0xFF && bytes[1] == 0xFE;
  if (bom || aData.count('\0') > 3) {
    QString wide(aData.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(bytes, wide.size(), wide.data());
    // Without a byte-order mark, UTF-16 shows itself by more than three whole
    // zero code units among the first 129, or by a document that opens with "<"
    // as one code unit (an 8-bit "<" is followed by its name, not by a zero
    // byte). Stray zero bytes of 8-bit text make neither.
    const qsizetype probe = std::min<qsizetype>(wide.size(), 129);
    const auto first =
        std::find_if(wide.cbegin(), wide.cbegin() + probe, [](QChar c) { return !c.isSpace(); });
    const bool looksWide = wide[0] == QChar(0xFEFF) ||
                           (first != wide.cbegin() + probe && *first == u'<') ||
                           std::count(wide.cbegin(), wide.cbegin() + probe, QChar(0)) > 3;
    if (looksWide) {
      aXml.FTriedLoadingW = true;
      const qsizetype skip = wide[0] == QChar(0xFEFF) ? 1 : 0;
      return Parse(aXml, reinterpret_cast<const char16_t*>(wide.constData()) + skip,
                   wide.size() - skip);
    }
    // Not UTF-16 after all: read it as 8-bit text, once.
    aXml.FTriedLoadingA = true;
  }
  return Parse(aXml, bytes, aData.size());
}

bool TXmlData::LoadFromBytes(const QByteArray& aData) {
  return TXmlReader::Load(*this, aData);
}

// The name of the first element of an XML text (after a BOM, the declaration,
// comments and a document type), or empty.
QString XmlRootElementName(const QByteArray& aBytes) {
  qsizetype i = aBytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  const qsizetype n = aBytes.size();
  while (i < n) {
    while (i < n && std::isspace(static_cast<unsigned char>(aBytes[i]))) ++i;
    if (i >= n || aBytes[i] != '<') return {};
    const QByteArrayView rest(aBytes.constData() + i, n - i);
    qsizetype end = -1;
    if (rest.startsWith("<?"))
      end = aBytes.indexOf("?>", i);
    else if (rest.startsWith("<!--"))
      end = aBytes.indexOf("-->", i);
    else if (rest.startsWith("<!"))
      end = aBytes.indexOf('>', i);
    else {
      qsizetype j = i + 1;
      while (j < n && !std::isspace(static_cast<unsigned char>(aBytes[j])) && aBytes[j] != '>' &&
             aBytes[j] != '/')
        ++j;
      return QString::fromLatin1(aBytes.mid(i + 1, j - i - 1));
    }
    if (end < 0) return {};
    i = end + 1;
  }
  return {};
}
