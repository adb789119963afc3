#pragma once
#include "document/document.h"

class Link;

// The document library's values, as kv7310ctl's commands name them.
using Document::Block;
using Document::IsWritable;
using Document::KeyText;
using Document::PlanReads;
using Document::Snapshot;
using Document::ValueJson;
using Document::ValueText;

// Reads the blocks that cover `elements` into `snapshot`; false (link error set) at the first failure.
bool ReadAll(Link &link, const std::vector<RegMap::Element> &elements, Snapshot &snapshot);
