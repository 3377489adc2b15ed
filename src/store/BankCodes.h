#pragma once

namespace examora {

// ItemKind: the LEVEL_TYPE of a chapter node. It names the table that holds the chapter's items and the form of
// its questions, and it is copied into the study records. The exercise table codes the form of each of its rows
// the same way, with 7 for a case stem (multiple-choice sub-questions).
enum class ItemKind : int {
    Single = 1,
    Multiple = 2,
    SharedStem = 3,
    Exercise = 4,
    Subjective = 6,
    CaseStem = 7,
    Matching = 8,
};

// RecordKind: the FUNCTION_TYPE of a study record and of a path node.
enum RecordKind : int { Collection = 1, Note = 2, ErrorBook = 3, SearchHit = 4 };

}  // namespace examora
