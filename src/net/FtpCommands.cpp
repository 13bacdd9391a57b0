// The single-command operations of TFTPclient: directories, deletion, renaming, permissions, raw
// commands and QUIT.
#include "net/Ftp.h"

namespace quillon {

void TFTPclient::ChangeDir(const std::string& dir) {
    success_ = true;
    pendingOperation_ = poChangeDir;
    InitialDirectory = dir;
    lastDirectory_ = dir;
    SendCommand("CWD " + dir, csCwd);
}

void TFTPclient::ChangeDirUp() {
    success_ = true;
    pendingOperation_ = poChangeDir;
    SendCommand("CDUP", csCwd);
}

void TFTPclient::MakeDir(const std::string& dir) {
    success_ = true;
    pendingOperation_ = poMakeDir;
    lastDirectory_ = InitialDirectory;
    SendCommand("MKD " + dir, csMkdRmd);
}

void TFTPclient::RemoveDir(const std::string& dir) {
    success_ = true;
    pendingOperation_ = poRemoveDir;
    SendCommand("RMD " + dir, csMkdRmd);
}

void TFTPclient::DeleteFile(const std::string& fileName) {
    success_ = true;
    pendingOperation_ = poDeleteFile;
    SendCommand("DELE " + fileName, csDele);
}

void TFTPclient::RenameFile(const std::string& oldName, const std::string& newName) {
    success_ = true;
    pendingOperation_ = poRename;
    renameTo_ = newName;
    SendCommand("RNFR " + oldName, csRnfr);
}

void TFTPclient::Chmod(const std::string& fileName, const std::string& mode) {
    SendCommand("SITE CHMOD " + mode + " " + fileName, csChmod);
}

void TFTPclient::SendRawCommand(const std::string& text) {
    SendCommand(text, csRaw);
}

void TFTPclient::Quit() {
    SendCommand("QUIT", csQuit);
}

void TFTPclient::HandleCommandReply(const std::string& line) {
    bool positive = line[0] == '2';
    switch (CommandState) {
        case csCwd:
            success_ = positive;
            SendCommand("PWD", csPwd);
            return;
        case csMkdRmd:
            // MKD and RMD leave Success alone; a refusal only restores the directory.
            if (!positive) InitialDirectory = lastDirectory_;
            CommandState = csNothing;
            PostCompletion();
            return;
        case csDele:
            PostCompletion();
            return;
        case csRnfr:
            if (line[0] == '3') {
                SendCommand("RNTO " + renameTo_, csRnto);
            } else {
                success_ = false;
                CommandState = csNothing;
                PostCompletion();
            }
            return;
        case csRnto:
            if (!positive) success_ = false;
            CommandState = csNothing;
            PostCompletion();
            return;
        case csChmod:
            if (OnFileCHMOD) OnFileCHMOD();
            return;
        case csRaw:
            if (OnRawCommand) OnRawCommand();
            return;
        case csQuit:
            if (!positive) CloseSession();
            CommandState = csNothing;
            return;
        default:
            return;
    }
}

}  // namespace quillon
