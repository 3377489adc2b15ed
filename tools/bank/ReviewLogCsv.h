#pragma once

#include "coach/ReviewReplay.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace examora::banktool {

// A review log as the bank tool reads it: one review a line, `question_id,unix_ms,rating` (integers; the time in
// milliseconds since 1970, UTC; the rating 1 Again, 2 Hard, 3 Good, 4 Easy), lines in any order. Blank lines are
// skipped and a line may end in CR LF. Throws SourceError naming the file and the line of the first bad one.
std::vector<coach::ReviewEvent> parseReviewLog(const QByteArray& text, const QString& fileName);
std::vector<coach::ReviewEvent> readReviewLog(const QString& path);

// The replayed memory, one line per question in ascending id order:
// `question_id stability difficulty due_unix_ms`, stability and difficulty with six decimals.
QByteArray formatReplay(const std::vector<coach::QuestionMemory>& memories);

}  // namespace examora::banktool
