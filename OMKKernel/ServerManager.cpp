#include "ServerManager.h"

CServerManager* CServerManager::globalInstance()
{
    return nullptr;
}

void CServerManager::sendLog(const omklog::CLogContext&, const std::string&) {}
