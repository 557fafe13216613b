#pragma once
// Results of one HTTP transfer.
enum QdmTransferResult : int {
    kTransferComplete = 0,   // the whole body arrived (or the stream ended when no length was sent)
    kTransferFailed = 2,     // status query failed, empty error answer, Internet error, short body
    kTransferStopped = 3,    // the progress callback or the user stopped it
    kTransferServerText = 4, // the server answered with a text page; the error text holds it
    kTransferDiskFull = 5,   // not enough free disk space; the error text holds the message
    kTransferTimedOut = 6,   // the Internet library timed out
};
