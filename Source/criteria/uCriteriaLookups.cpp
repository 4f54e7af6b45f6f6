#include "Source/criteria/uCriteriaLookups.h"

namespace {

ICriteriaLookups* lookups = nullptr;

}  // namespace

ICriteriaLookups::~ICriteriaLookups() = default;

ICriteriaLookups* CriteriaLookups()
{
    return lookups;
}

void SetCriteriaLookups(ICriteriaLookups* ALookups)
{
    lookups = ALookups;
}
