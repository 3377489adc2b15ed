#pragma once

// A file layer under the encrypted SQLite that fails the N-th write or sync, once or from then on, so that
// tests can show what a full or failing disk does to each write of the program.

namespace examora::test {

class FaultVfs final {
public:
    enum class Mode { Off, Once, FromThenOn };

    // Installs the layer (below the encryption) as the default for every connection opened afterwards.
    static void install();
    // Arms it: the n-th write-or-sync from now fails (1-based).
    static void arm(int n, Mode mode);
    static void disarm();
    // Writes and syncs seen since the last arm().
    static int operations();
    // Whether an armed fault has fired.
    static bool fired();
};

}  // namespace examora::test
