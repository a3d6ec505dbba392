// Pictures inserted in bulk into catalogue pages, without widgets.
//
// The editor's catalogue pictures panel takes a list of picture files and
// puts them into the empty picture fields of the page being edited; when they
// do not all fit, the user chooses between creating further pages (copies of
// the current page, each picture slot "KATALOG.IMAGEnn" of a copy taking the
// next file) and filling only the current page. PlanKatalogImages asks the
// questions and says what goes where; AppendKatalogImagePages makes the
// further pages.
//
// A copy's slot receives its file as the page's stored value of the field
// "eKatalogImagenn" (the stored form of stored_value.h). Slots of a copy
// that receive no file are emptied, so a new page never repeats the
// pictures of the page it was copied from.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class TKalenoKatalog;
class TKalenoKatalogPage;

// Slot numbers tried in a page copy: 1, 2, ... up to this one.
inline constexpr int kKatalogImageSlotLimit = 99;
// More files than this are checked only after a question.
inline constexpr int kKatalogImageAskCheck = 32;
// Up to this many files are checked at once, more each in its turn.
inline constexpr int kKatalogImageCheckAtOnce = 100;

// "KATALOG.IMAGE07" and "eKatalogImage07" for slot 7.
QString KatalogImageCode(int aSlot);
QString KatalogImageField(int aSlot);

using TImageFileTest = std::function<bool(const QString& aFile)>;
using TKatalogQuestion = std::function<bool(const QString& aText)>;

// Whether aFile exists and decodes as a picture.
bool LoadsAsImage(const QString& aFile);

struct TKatalogImagePlan {
  // False: the user declined, nothing is inserted.
  bool Proceed = false;
  // The files for the empty fields of the current page, in their order; an
  // empty entry leaves its field empty (a file that failed its check).
  QStringList CurrentPage;
  // The files left for new pages, in order.
  QStringList NewPages;
  // The files of NewPages are checked each when its turn comes.
  bool CheckEach = false;
};

// The plan for aFiles and aEmptyFields empty picture fields of the current
// page. aAsk answers the questions (true = Yes); aCheck tests a file.
TKatalogImagePlan PlanKatalogImages(const QStringList& aFiles, int aEmptyFields,
                                    const TKatalogQuestion& aAsk, const TImageFileTest& aCheck);

// The data of a copy of the notice aModel whose slots 1, 2, ... take the files
// of aFiles from aNext on (aNext moves past the files used), up to the first
// slot number without a picture item of that slot. With aCheck, a file that
// fails it is dropped and its slot stays empty. Throws when aModel is not a
// readable notice.
QByteArray FillKatalogPageCopy(const QByteArray& aModel, const QStringList& aFiles,
                               qsizetype& aNext, const TImageFileTest& aCheck);

// Appends copies of aModel (same caption and source name, tab visible) to
// aKatalog until every file of aFiles has its slot; a model without picture
// slots gets no copies. Returns the number of pages added.
int AppendKatalogImagePages(TKalenoKatalog& aKatalog, const TKalenoKatalogPage& aModel,
                            const QStringList& aFiles, const TImageFileTest& aCheck);
