// The writer: one fixed layout, no declaration, CR LF lines, values encoded.
#include "xml/xml_data.h"

#include "base/code_page.h"
#include "xml/xml_internal.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kMaxIndent = 363;

struct TWriter {
  QByteArray& Out;
  int Step;
  bool Encode;

  void Indent(int aDepth) { Out.append(qsizetype(std::min(aDepth, kMaxIndent)), ' '); }
  void Name(const TElement* aNode) {
    if (!aNode->NameID) return;
    const qsizetype at = Out.size();
    Out.append(StringToAnsi(aNode->NameID->Data));
    // Names are written as they are, except for what would change the markup:
    // control bytes, and a leading "?", "!" or "/" that would turn an element
    // into a declaration or a closing tag (a character outside the code page
    // becomes "?").
    for (qsizetype i = at; i < Out.size(); ++i)
      if (uchar(Out[i]) < 0x20) Out[i] = '_';
    if (aNode->Flags == XmlFlagElement && at < Out.size() &&
        (Out[at] == '?' || Out[at] == '!' || Out[at] == '/'))
      Out[at] = '_';
  }

  void Value(const TElement* aNode) {
    if (aNode->ValueID) XmlAppendEncoded(Out, aNode->ValueID->Data, Encode);
  }

  // Writes the opening tag; true when the element's children follow.
  bool Open(const TElement* aNode, int aDepth) {
    Indent(aDepth);
    Out.append('<');
    Name(aNode);
    for (const TElement* a = aNode->Child; a; a = a->Next) {
      if (a->Flags != XmlFlagAttribute) continue;
      Out.append(' ');
      Name(a);
      Out.append("=\"");
      Value(a);
      Out.append('"');
    }
    if (aNode->Flags == XmlFlagElement && aNode->HasElements()) {
      Out.append(">\r\n");
      return true;
    }
    if (aNode->ValueID) {
      Out.append('>');
      Value(aNode);
      Out.append("</");
      Name(aNode);
      Out.append(">\r\n");
    } else {
      Out.append(" />\r\n");
    }
    return false;
  }

  void Close(const TElement* aNode, int aDepth) {
    if (aNode->ValueID) {
      Indent(aDepth + Step);
      Value(aNode);
      Out.append("\r\n");
    }
    Indent(aDepth);
    Out.append("</");
    Name(aNode);
    Out.append(">\r\n");
  }
};

} // namespace

void TXmlData::WriteTo(QByteArray& aOut, const TElement* aRoot) const {
  TWriter w{aOut, FIdent, FEnableXmlEncoding};
  struct Frame {
    const TElement* Node;
    const TElement* NextChild;
    int Depth;
  };
  // An explicit stack: trees built by the program may nest without bound.
  std::vector<Frame> stack;
  if (w.Open(aRoot, 0)) stack.push_back({aRoot, aRoot->FirstElement(), 0});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (const TElement* child = top.NextChild) {
      top.NextChild = child->NextElement();
      const int depth = std::min(top.Depth + FIdent, kMaxIndent);
      if (w.Open(child, depth)) stack.push_back({child, child->FirstElement(), depth});
    } else {
      w.Close(top.Node, top.Depth);
      stack.pop_back();
    }
  }
}
