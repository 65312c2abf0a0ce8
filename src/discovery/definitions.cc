#include "discovery/definitions.h"

#include "base/run_end.h"
#include "base/text_helpers.h"
#include "discovery/direct/direct.h"
#include "dos/dos_file.h"
#include "dos/text_file.h"
#include "stats/area_scan.h"

namespace zorvane {

unsigned DO_DEFS(ScanState& S, std::string PATH) {
  if (!PATH.empty() && PATH.back() != '\\') PATH = text(PATH + "\\");
  // Attribute 0: plain files only, read-only ones included; no hidden or
  // system file and no directory. Unsorted: the search's own order.
  DIR_RECORD_PTR LIST = GET_DIR(text(PATH + "FILE*.DEF"), 0, K_UNSORTED);
  unsigned found = 0;
  try {
    for (DIR_RECORD_PTR NODE = LIST; NODE != nullptr; NODE = NODE->NEXT) {
      DO_DEF(S, text(PATH + NODE->NAME));
      ++found;
    }
  } catch (...) {
    LOSE_DIR(LIST);
    throw;
  }
  LOSE_DIR(LIST);
  return found;
}

void DO_DEF(ScanState& S, const std::string& DEF_NAME) {
  DosFile F;
  if (DosError E = F.open_read(DEF_NAME)) fatal(E, Site::kDefOpen, F.failure());
  S.BOARD_FILES.insert(F.identity());
  for (;;) {
    bool AT_END = false;
    if (DosError E = text_eof(F, &AT_END)) fatal(E, Site::kDefRead, F.failure());
    if (AT_END) break;
    std::string IN_STRING;
    if (DosError E = text_read_line(F, &IN_STRING)) fatal(E, Site::kDefRead, F.failure());

    // Positions count from 1; 0 means "no such ';'". I: the last ';', after
    // which the directory follows; K: the one before it, after which the
    // description starts; J: the first, which ends the name (at most 8
    // characters are taken).
    size_t I = IN_STRING.rfind(';');
    if (I == std::string::npos) continue;
    I += 1;
    size_t K = I >= 2 ? IN_STRING.rfind(';', I - 2) : std::string::npos;
    K = K == std::string::npos ? 0 : K + 1;
    size_t J = IN_STRING.find(';') + 1;
    if (J > 9) J = 9;

    std::string NAME = IN_STRING.substr(0, J - 1);
    std::string DESC = IN_STRING.substr(K, I - 1 - K);
    IN_STRING.erase(0, I);
    DO_DIR(S, IN_STRING, NAME, DESC);
  }
  if (DosError E = F.close()) fatal(E, Site::kDefClose, F.failure());
}

}  // namespace zorvane
