#pragma once
// The HTTP face of the service: health and generation requests, CORS
// headers on every answer, bound to one address of the host.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "GenerateRequest.h"
#include "HttpConnections.h"

class GeneratorServer {
public:
    explicit GeneratorServer(const ServiceSettings& settings);
    ~GeneratorServer();
    GeneratorServer(const GeneratorServer&) = delete;
    GeneratorServer& operator=(const GeneratorServer&) = delete;

    // Binds before returning (port 0 takes a free one); false when the bind
    // fails. Then serves on a thread of its own.
    bool start(int port);
    // Stops serving and joins the listening thread.
    void stop();
    int port() const { return m_port; }
    // Connections answered 503 because the cap was reached.
    std::size_t refusals() const { return m_server.refusals(); }

private:
    void registerRoutes();
    void listenLoop();
    httplib::Server::HandlerResponse applyCors(const httplib::Request& req, httplib::Response& res);
    void handleHealth(const httplib::Request& req, httplib::Response& res);
    void handleGenerate(const httplib::Request& req, httplib::Response& res);
    void handleError(const httplib::Request& req, httplib::Response& res);
    void setCors(httplib::Response& res) const;
    bool generate(const GenerateRequest& request, const std::string& modelFolder, RequestError& error);
    std::shared_ptr<std::mutex> folderLock(const std::string& folder);
    void releaseFolderLock(const std::string& folder, std::shared_ptr<std::mutex>& lock);

    ServiceSettings m_settings;
    ServiceHttpServer m_server;
    std::thread m_thread;
    int m_port = -1;
    // One lock per canonical model folder, dropped when no request holds it.
    std::mutex m_locksMutex;
    std::map<std::string, std::shared_ptr<std::mutex>> m_folderLocks;
};
