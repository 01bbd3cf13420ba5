// The recorded transcripts the replay tests play, by file name without its
// extension ("load" for transcripts/load.jsonl).

#ifndef KOVREL_TESTS_ENGINETESTS_UNIT_TRANSCRIPTS_H_
#define KOVREL_TESTS_ENGINETESTS_UNIT_TRANSCRIPTS_H_

#include <map>
#include <string>

namespace enginetest {

const std::map<std::string, std::string>& Transcripts();

}  // namespace enginetest

#endif  // KOVREL_TESTS_ENGINETESTS_UNIT_TRANSCRIPTS_H_
