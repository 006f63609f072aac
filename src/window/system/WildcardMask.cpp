/*
 * Tells whether a name fits a wildcard mask, answering the two catch-all masks without a scan.
 */
#include "WildcardMask.h"

#include "FileSearch.h"

namespace tarvelin {

bool MatchesMask(const std::string& name, const std::string& mask) {
    if (mask == "*" || mask == "*.*") return true;
    return MatchWildcards(std::string_view(name), mask);
}

}  // namespace tarvelin
