// Precompiled for every window-free library: the wxBase headers nearly all of them use.
#pragma once
#include <wx/defs.h>
#include <wx/string.h>
#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/event.h>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>
