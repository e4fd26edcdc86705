#pragma once

#include <string>

// Standard output with its failures kept: the tool's answer is its output, so
// a write that fails (a full disk, a closed descriptor) must fail the run
// rather than end it with status 0 and nothing written.
class TOutput {
  public:
    // Writes Text and a newline; Flush also hands it to the system at once,
    // for a reader waiting on a pipe. False once any write has failed.
    bool Line(const std::string& Text, bool Flush = false);

    // Flushes what is left; the system's words for the first failure, or
    // empty when everything was written.
    std::string Finish();

  private:
    int Error = 0;
};
