// The single-command operations of TFTPclient: directories, deletion, renaming, permissions, raw
// commands and QUIT.
#include "net/Ftp.h"

namespace quillon {

void TFTPclient::ChangeDir(const std::string& dir) {
    BeginOperation(poChangeDir);
    InitialDirectory = dir;
    lastDirectory_ = dir;
    SendCommand("CWD " + dir, csCwd);
}

void TFTPclient::ChangeDirUp() {
    BeginOperation(poChangeDir);
    SendCommand("CDUP", csCwd);
}

void TFTPclient::MakeDir(const std::string& dir) {
    BeginOperation(poMakeDir);
    lastDirectory_ = InitialDirectory;
    SendCommand("MKD " + dir, csMkdRmd);
}

void TFTPclient::RemoveDir(const std::string& dir) {
    BeginOperation(poRemoveDir);
    SendCommand("RMD " + dir, csMkdRmd);
}

void TFTPclient::DeleteFile(const std::string& fileName) {
    BeginOperation(poDeleteFile);
    SendCommand("DELE " + fileName, csDele);
}

void TFTPclient::RenameFile(const std::string& oldName, const std::string& newName) {
    BeginOperation(poRename);
    op_.renameTo = newName;
    SendCommand("RNFR " + oldName, csRnfr);
}

void TFTPclient::Chmod(const std::string& fileName, const std::string& mode) {
    BeginOperation(poChmod);
    SendCommand("SITE CHMOD " + mode + " " + fileName, csChmod);
}

void TFTPclient::SendRawCommand(const std::string& text) {
    // A raw command sent while a transfer runs (an ABOR typed by hand) must not take over that
    // transfer's completion.
    if (op_.kind == poNone || op_.ended) BeginOperation(poRaw);
    // A command typed by hand may change the transfer type (TYPE, MODE, REIN...): the next
    // transfer asks for its type again rather than trust what the engine last set.
    typeInForce_.clear();
    SendCommand(text, csRaw);
}

void TFTPclient::Quit() {
    SendCommand("QUIT", csQuit);
}

void TFTPclient::HandleCommandReply(const std::string& line) {
    bool positive = line[0] == '2';
    if (line[0] == '1') return;  // a preliminary reply; the final one follows
    switch (commandState_) {
        case csCwd:
            success_ = positive;
            SendCommand("PWD", csPwd);
            return;
        case csMkdRmd:
            // MKD and RMD leave Success alone; a refusal only restores the directory.
            if (!positive) InitialDirectory = lastDirectory_;
            SetCommandState(csNothing);
            PostCompletion();
            return;
        case csDele:
            SetCommandState(csNothing);
            PostCompletion();
            return;
        case csRnfr:
            if (line[0] == '3') {
                SendCommand("RNTO " + op_.renameTo, csRnto);
            } else {
                success_ = false;
                SetCommandState(csNothing);
                PostCompletion();
            }
            return;
        case csRnto:
            if (!positive) success_ = false;
            SetCommandState(csNothing);
            PostCompletion();
            return;
        case csChmod:
            SetCommandState(csNothing);
            PostCompletion();
            return;
        case csRaw:
            SetCommandState(csNothing);
            if (op_.kind == poRaw) PostCompletion();
            return;
        case csQuit:
            SetCommandState(csNothing);
            if (!positive) CloseSession();
            return;
        default:
            return;
    }
}

}  // namespace quillon
