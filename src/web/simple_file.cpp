/*
 * Caches HTML templates with their include lines expanded and decides when a cached expansion is
 * stale. TSimpleFileProcessor owns one TSimpleFile per canonical file name in FFiles. ReadFile and
 * OpenFile take the lock, FindFile finds or creates the entry, and Content expands it again unless
 * IsCurrent finds the file and every linked file unchanged. Expand passes each include line to
 * Include, which records the link, guards against cycles and depth through FExpanding, and
 * recurses into FindFile and Content. A finished expansion marks stale every other valid entry
 * that lists it among its links.
 */
#include "web/simple_file.h"

#include "base/code_page.h"
#include "web/web_paths.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// The name is HTML-escaped before it fills %1, so a file name cannot add markup to the page, and
// the message is wrapped in bold.
QString ErrorLine(const QString& aMessage, const QString& aName) {
  return QStringLiteral("<b>") + aMessage.arg(aName.toHtmlEscaped()) + QStringLiteral("</b>");
}

} // namespace

QString DecodeWebText(const QByteArray& aBytes) {
  if (aBytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(aBytes.mid(3));
  if (aBytes.startsWith("\xFF\xFE") || aBytes.startsWith("\xFE\xFF")) {
    // The UTF-16 decoder takes its byte order from the mark. ConvertInitialBom makes it keep that
    // mark as a U+FEFF character, so the mark has to be removed after decoding.
    QStringDecoder decoder(QStringDecoder::Utf16, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(aBytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
  }
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8.decode(aBytes);
  // Bytes that are not valid UTF-8 are decoded again, as a whole, by AnsiToString.
  return utf8.hasError() ? AnsiToString(aBytes) : text;
}

// --- TSimpleFile ------------------------------------------------------------------

TSimpleFile::TSimpleFile(TSimpleFileProcessor* aProcessor, const QString& aFileName)
    : FProcessor(aProcessor), FFileName(aFileName) {
  // The size and time taken here decide nothing yet: FValid starts false, so the first Content
  // call expands anyway and records them again.
  const QFileInfo info(aFileName);
  FFileSize = info.size();
  FFileAge = info.lastModified();
}

QString TSimpleFile::Content() {
  // The name stays in FExpanding while Expand runs, so an include of this file from inside its own
  // expansion is reported as a cycle. The catch removes the name on a throw, because a leftover
  // name would make every later include of the file report a cycle.
  if (!IsCurrent()) {
    FProcessor->FExpanding.insert(FFileName);
    try {
      Expand();
    } catch (...) {
      FProcessor->FExpanding.erase(FFileName);
      throw;
    }
    FProcessor->FExpanding.erase(FFileName);
  }
  // Empty when the file is missing or cannot be opened.
  return FStream;
}

bool TSimpleFile::GetContent(QIODevice* aStream) {
  if (!aStream) return false;
  // Content runs first because it may expand and so set FHasText. Without text (a missing or
  // unreadable file) nothing is written and the result is false.
  const QByteArray bytes = Content().toUtf8();
  if (!FHasText) return false;
  return aStream->write(bytes) == bytes.size();
}

void TSimpleFile::InvalidateByLink(const QString& aFileName) {
  if (FValid && FLinks.count(aFileName)) Invalidate();
}

bool TSimpleFile::IsCurrent() {
  // The starting entry is marked visited, so includes that lead back to it are skipped instead of
  // recursing forever.
  std::set<const TSimpleFile*> visited{this};
  return IsCurrent(visited);
}

bool TSimpleFile::IsCurrent(std::set<const TSimpleFile*>& aVisited) {
  // An empty expansion also counts as stale, so an empty file is expanded again on every call.
  if (!FHasText || !FValid || FStream.isEmpty()) return false;
  const QFileInfo info(FFileName);
  if (!info.isFile() || info.size() != FFileSize || info.lastModified() != FFileAge) return false;
  for (const QString& link : FLinks) {
    TSimpleFile* linked = FProcessor->FindFile(link);
    // FindFile may create an entry for a linked file that has appeared since the last expansion.
    // That new entry is not valid yet, so the includer is stale and expands again. Links with no
    // file inside the root are skipped.
    if (!linked || !aVisited.insert(linked).second) continue;
    if (!linked->IsCurrent(aVisited)) return false;
  }
  return true;
}

void TSimpleFile::Expand() {
  // Everything is reset first, so a file that has vanished leaves an entry with no text and no
  // links.
  FStream.clear();
  FHasText = false;
  FFileSize = 0;
  FFileAge = {};
  FLinks.clear();

  const QFileInfo info(FFileName);
  if (!info.isFile()) return;
  FFileSize = info.size();
  FFileAge = info.lastModified();

  QString text;
  QFile file(FFileName);
  // A file over the limit is not read; its whole expansion is one error line.
  if (FFileSize > TSimpleFileProcessor::kMaxFileSize) {
    text = ErrorLine(QStringLiteral("Chyba šablony: soubor %1 je příliš velký."), info.fileName()) +
           QStringLiteral("\r\n");
  } else if (file.open(QIODevice::ReadOnly)) {
    // The read is capped again because the file may have grown since its size was taken.
    const QString source = DecodeWebText(file.read(TSimpleFileProcessor::kMaxFileSize));
    QList<QStringView> lines = QStringView(source).split(u'\n');
    // The empty piece after a closing line break is dropped, so a file that ends in a line break
    // does not gain a blank line. Carriage returns are cut below, so CR LF and LF files give the
    // same lines, each ending in CR LF in the result.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    for (QStringView line : lines) {
      if (line.endsWith(u'\r')) line.chop(1);
      if (line.startsWith(u"<?")) {
        // The name starts after three characters: "<? nav.html ?>" gives "nav.html " before
        // trimming. Without "?>" the rest of the line is taken.
        QStringView name = line.mid(3);
        const qsizetype close = name.indexOf(u"?>");
        if (close >= 0) name = name.left(close);
        text += FProcessor->Include(name.trimmed().toString(), *this);
      } else {
        text += line;
      }
      text += QStringLiteral("\r\n");
      // The size is checked after each whole line, so the text may pass the limit by that line
      // before the error line is added and expansion stops.
      if (text.size() > TSimpleFileProcessor::kMaxExpandedSize) {
        text += ErrorLine(QStringLiteral("Chyba šablony: soubor %1 je po vložení příliš velký."),
                          info.fileName()) +
                QStringLiteral("\r\n");
        break;
      }
    }
  } else {
    // A file that cannot be opened keeps the reset state with no text, and no includer is
    // invalidated.
    return;
  }
  FStream = text;
  FHasText = true;
  FValid = true;
  // Entries that include this file hold text built from its older expansion, so each valid one
  // listing this name in FLinks is marked stale.
  for (auto& [name, entry] : FProcessor->FFiles)
    if (entry.get() != this) entry->InvalidateByLink(FFileName);
}

// --- TSimpleFileProcessor -----------------------------------------------------------

TSimpleFileProcessor::TSimpleFileProcessor(const QString& aRoot) {
  SetRoot(aRoot);
}
TSimpleFileProcessor::~TSimpleFileProcessor() = default;

void TSimpleFileProcessor::SetRoot(const QString& aRoot) {
  std::lock_guard lock(FLock);
  // A trailing slash is added once, so "/srv/web" becomes "/srv/web/". The same root keeps the
  // cache; any other root destroys every entry.
  const QString root = aRoot.isEmpty() || aRoot.endsWith(u'/') ? aRoot : aRoot + u'/';
  if (root == FRoot) return;
  FRoot = root;
  FFiles.clear();
}

QString TSimpleFileProcessor::Root() {
  std::lock_guard lock(FLock);
  return FRoot;
}

bool TSimpleFileProcessor::Accept(QStringView aExtension) {
  // This is a case-insensitive substring test: "HTML", "shtml" and "xhtml" pass, "htm" does not.
  return aExtension.contains(u"html", Qt::CaseInsensitive);
}

void TSimpleFileProcessor::InvalidateFiles() {
  std::lock_guard lock(FLock);
  // Entries are only marked stale, not removed; each is expanded again on its next Content call.
  for (auto& [name, entry] : FFiles) entry->Invalidate();
}

TSimpleFile* TSimpleFileProcessor::FindFile(const QString& aFileName) {
  // Known names first: an entry whose file has gone must still be found, so
  // that the files including it see the change.
  if (const auto known = FFiles.find(aFileName); known != FFiles.end()) return known->second.get();
  // Empty for a name with no existing file, so such a name never gets a new entry.
  const QString canonical = QFileInfo(aFileName).canonicalFilePath();
  if (canonical.isEmpty()) return nullptr;
  const auto found = FFiles.find(canonical);
  if (found != FFiles.end()) return found->second.get();
  if (!QFileInfo(canonical).isFile()) return nullptr;
  if (!FRoot.isEmpty()) {
    const QString root = QFileInfo(FRoot).canonicalFilePath();
    // Both sides are canonical, and the added slash keeps a sibling folder such as "/srv/web2"
    // from matching the root "/srv/web". With an empty root, any existing file is accepted.
    if (root.isEmpty() || !canonical.startsWith(root + u'/')) return nullptr;
  }
  // New entries are keyed by the canonical name, so different spellings of one path share one
  // entry.
  auto entry = std::make_unique<TSimpleFile>(this, canonical);
  TSimpleFile* result = entry.get();
  FFiles.emplace(canonical, std::move(entry));
  return result;
}

QString TSimpleFileProcessor::Include(const QString& aName, TSimpleFile& aIncluder) {
  const QString joined = JoinWebPath(FRoot, aName);
  const QString resolved = ResolveWebFile(FRoot, aName);
  // Remember the name even when the file is missing, so that creating it later
  // makes the includer expand again.
  if (!joined.isEmpty()) aIncluder.FLinks.insert(resolved.isEmpty() ? joined : resolved);
  if (resolved.isEmpty()) return {};
  // FExpanding holds the files whose expansion is in progress up the call chain, so finding this
  // file there means it includes itself, directly or through others.
  if (FExpanding.count(resolved))
    return ErrorLine(QStringLiteral("Chyba šablony: soubor %1 vkládá sám sebe."), aName);
  // The size of FExpanding is the current nesting: with kMaxIncludeDepth at 16, an include is
  // refused once sixteen expansions are open.
  if (int(FExpanding.size()) >= kMaxIncludeDepth)
    return ErrorLine(QStringLiteral("Chyba šablony: vkládání souboru %1 je příliš hluboké."),
                     aName);
  // FindFile can still refuse, for example for a file outside the root, and such an include yields
  // nothing.
  TSimpleFile* entry = FindFile(resolved);
  return entry ? entry->Content() : QString();
}

QString TSimpleFileProcessor::ReadFile(const QString& aFileName) {
  std::lock_guard lock(FLock);
  TSimpleFile* entry = FindFile(aFileName);
  return entry ? entry->Content() : QString();
}

std::unique_ptr<QIODevice> TSimpleFileProcessor::OpenFile(const QString& aFileName) {
  std::lock_guard lock(FLock);
  TSimpleFile* entry = FindFile(aFileName);
  if (!entry) return nullptr;
  auto stream = std::make_unique<QBuffer>();
  stream->open(QIODevice::ReadWrite);
  // A file without text gives null even though its entry exists.
  if (!entry->GetContent(stream.get())) return nullptr;
  // The buffer is rewound so the caller reads from the first byte.
  stream->seek(0);
  return stream;
}
