// A short tour of what the foundation holds: where settings live, numbers written without
// the process locale, an element list, and the bytes of an archived object.
#include "platform/archive/archive.h"
#include "platform/files/checked_output.h"
#include "platform/settings/settings.h"
#include "platform/texts/encoding.h"
#include "shared/text/xstring.h"
#include "shared/utility/utility.h"

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// A point as the geometry classes archive one.
class DemoPoint : public CObject {
  DECLARE_SERIAL(DemoPoint)
 public:
  double x = 0;
  double y = 0;
  // Both directions share this method, so the order x then y must match in the two branches:
  // swapped in one, a point stored as (1, 0) would load as (0, 1).
  void Serialize(CArchive& ar) override
  {
    if (ar.IsStoring()) {
      ar << x << y;
    } else {
      ar >> x >> y;
    }
  }
};
IMPLEMENT_SERIAL(DemoPoint, CObject, 1)

std::string utf8(const std::wstring& s) { return tvk::WideToUtf8(s); }

void showSettings()
{
  using tvk::settings::Scope;
  // Each c_str() points into a temporary string that lives until the whole printf call ends;
  // pointers kept in variables beforehand would dangle.
  std::printf("Settings\n  user keys:    %s\n  machine keys: %s\n  options key:  %s\n",
              tvk::settings::ScopeFile(Scope::User).c_str(), tvk::settings::ScopeFile(Scope::Machine).c_str(),
              utf8(CUtility::GetOptionKey()).c_str());
  std::wstring folder;
  const bool installed = CUtility::GetCurrentPath(L"DLLPath", folder);
  std::printf("  DLLPath:      %s\n", installed ? utf8(folder).c_str() : "(not installed)");
}

void showNumbers()
{
  // setlocale returns null and changes nothing when the system lacks fr_FR, and the label below
  // then drops "under fr_FR". With it, printf itself would write 1.5 as 1,5.
  const bool comma = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
  std::wstring text;
  CUtility::DoubleToCString(1.5, text);
  std::printf("Numbers\n  1.5 as the utilities write it%s: [%s]\n", comma ? " under fr_FR" : "", utf8(text).c_str());
  std::setlocale(LC_NUMERIC, "C");
}

void showList()
{
  // The numbers make the two orders differ: by value 9 comes before 10, by characters the 1 of 10
  // and 100 comes before 9. Element 4 lies past the three elements whether counting starts at 0 or
  // 1.
  const XString list(L"10|9|100");
  std::printf("Element list %s\n  sorted as integers: %s\n  sorted as texts:    %s\n  element 4 set:      %s\n",
              utf8(list).c_str(), utf8(list.ElementSortInt()).c_str(), utf8(list.ElementSortString()).c_str(),
              utf8(list.SetElement(4, L"x")).c_str());
}

void showArchive()
{
  auto a = std::make_shared<DemoPoint>();
  a->x = 1;
  auto b = std::make_shared<DemoPoint>();
  b->y = -2;
  // a is listed twice through the same pointer, so the dump shows how the archive writes an object
  // it has already met.
  std::vector<std::shared_ptr<CObject>> points = {a, b, a};
  CMemFile file;
  CArchive ar(file, CArchive::store);
  ar << std::wstring(L"s");
  SerializeObjectArray(ar, points);
  std::printf("Archive of \"s\" and the points a, b, a (%zu bytes)\n ", file.Bytes().size());
  for (std::size_t i = 0; i < file.Bytes().size(); ++i) {
    std::printf(" %02X%s", file.Bytes()[i], i % 16 == 15 ? "\n " : "");
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc > 1) {
    const std::string arg = argv[1];
    // Help counts only as the sole argument: "--help x" prints the same usage to standard error
    // and exits with 2.
    const bool help = argc == 2 && (arg == "--help" || arg == "-h");
    std::fputs("usage: torvik-demo\n"
               "  prints where settings live, a number written without the process locale, an\n"
               "  element list sorted two ways and the bytes of an archived object\n"
               "  exit status: 0 done, 1 a step failed, 2 bad arguments\n",
               help ? stdout : stderr);
    return help ? tvk::FinishStandardOutput("torvik-demo", 0) : 2;
  }
  // A step that throws skips the ones after it; what was already printed stays.
  try {
    showSettings();
    showNumbers();
    showList();
    showArchive();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "torvik-demo: %s\n", e.what());
    return 1;
  }
  // The tour is its standard output: lost on a full disk, it was not given.
  return tvk::FinishStandardOutput("torvik-demo", 0);
}
