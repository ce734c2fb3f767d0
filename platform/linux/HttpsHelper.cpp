/*
 * Runs both ends of the HTTPS helper. In the child, run() reads one request from standard input,
 * fetches it with QtHttpClient inside its own event loop and writes one outcome to standard
 * output. In the parent, HelperProcessHttpClient::get() starts a child per request and feeds it
 * the encoded request. It then turns the child's ending, a too-large answer, a failure to start or
 * its own deadline into at most one call of the completion.
 */
#include "platform/linux/HttpsHelper.h"

#include "platform/linux/HttpHelperExchange.h"
#include "platform/linux/QtHttpClient.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace quillet {

namespace {

// Time for the helper to start and to shut down, on top of the request's own time-out (which
// the helper enforces itself).
constexpr std::chrono::milliseconds helperGrace{10000};

QByteArray readStandardInput(std::size_t limit) {
    QByteArray input;
    char buffer[4096];
    std::size_t n = 0;
    // Reading stops once the input passes the limit, so at most one buffer beyond it is kept. The
    // oversized result then fails decodeRequest's own size check.
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        input.append(buffer, qsizetype(n));
        if (std::size_t(input.size()) > limit)
            break;
    }
    return input;
}

void writeStandardOutput(const QByteArray& document) {
    std::fwrite(document.constData(), 1, std::size_t(document.size()), stdout);
    std::fflush(stdout);
}

class HelperHandle final : public Subscription {
public:
    explicit HelperHandle(QProcess* process) : process(process) {}
    ~HelperHandle() override {
        // QPointer becomes null once finish has deleted the process, so a handle that outlives its
        // request does nothing.
        if (!process)
            return;
        // Disconnecting first keeps the signals raised by the kill below from reaching finish, so
        // the completion is not called after the caller gave up.
        process->disconnect();
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
        process->deleteLater();
    }

private:
    QPointer<QProcess> process;
};

} // namespace

int HttpsHelper::run(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const auto request =
        HttpHelperExchange::decodeRequest(readStandardInput(HttpHelperExchange::maxRequestBytes));
    if (!request) {
        writeStandardOutput(HttpHelperExchange::encodeOutcome(std::unexpected(request.error())));
        return 1;
    }
    QtHttpClient client;
    std::optional<Result<HttpResponse>> outcome;
    // The completion stores the answer and calls exit, which is what makes exec() below return.
    auto pending = client.get(*request, [&](Result<HttpResponse> answer) {
        outcome = std::move(answer);
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    // The helper applies the same body limit the parent checks, reporting it as invalidData
    // instead of writing an outcome the parent would reject.
    if (outcome && *outcome && (*outcome)->body.size() > HttpHelperExchange::maxBodyBytes)
        outcome = fail(ErrorCode::invalidData, "the server's answer is too large");
    writeStandardOutput(HttpHelperExchange::encodeOutcome(
        outcome ? *outcome : fail(ErrorCode::internal, "the request ended without an answer")));
    return 0;
}

HelperProcessHttpClient::HelperProcessHttpClient(QString program)
    : program(std::move(program)), helpers(std::make_unique<QObject>()) {}

HelperProcessHttpClient::~HelperProcessHttpClient() = default;

std::unique_ptr<Subscription> HelperProcessHttpClient::get(HttpRequest request,
                                                           Completion completion) {
    auto* process = new QProcess(helpers.get());
    // Its warnings (a certificate file it cannot read) are ours to show.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Shared pointers let the separate signal handlers share the accumulated output and the one
    // completion.
    auto output = std::make_shared<QByteArray>();
    auto done = std::make_shared<Completion>(std::move(completion));
    // Every ending goes through here once, from the event loop.
    auto finish = [process, done](Result<HttpResponse> outcome) {
        // The completion is moved out and cleared before it is called, so a second ending, such as
        // finished arriving after a kill, returns here.
        if (!*done)
            return;
        Completion call = std::move(*done);
        *done = nullptr;
        process->disconnect();
        process->deleteLater();
        call(std::move(outcome));
    };
    QObject::connect(
        process, &QProcess::readyReadStandardOutput, process, [process, output, finish] {
            output->append(process->readAllStandardOutput());
            if (std::size_t(output->size()) > HttpHelperExchange::maxOutcomeBytes) {
                process->kill();
                finish(fail(ErrorCode::invalidData, "the HTTPS helper's answer is too large"));
            }
        });
    QObject::connect(
        process, &QProcess::finished, process,
        [process, output, finish](int exitCode, QProcess::ExitStatus status) {
            output->append(process->readAllStandardOutput());
            if (status != QProcess::NormalExit) {
                finish(fail(ErrorCode::network, "the HTTPS helper ended before it answered"));
                return;
            }
            auto outcome = HttpHelperExchange::decodeOutcome(*output);
            // Empty output from a clean exit is reported as a network failure; any other
            // unreadable output stays invalidData.
            if (!outcome && exitCode == 0 && output->isEmpty())
                outcome = fail(ErrorCode::network, "the HTTPS helper ended without an answer");
            finish(std::move(outcome));
        });
    QObject::connect(
        process, &QProcess::errorOccurred, process,
        [process, finish](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            const std::string why = process->errorString().toStdString();
            // Never inside get(): start() may report this at once.
            QTimer::singleShot(0, process, [finish, why] {
                finish(fail(ErrorCode::network, "the HTTPS helper could not start: " + why));
            });
        });
    auto* deadline = new QTimer(process);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, process, [process, finish] {
        process->kill();
        finish(fail(ErrorCode::network, "the request timed out"));
    });
    // The deadline is the request's time-out plus ten seconds of grace: a 30-second request is
    // killed after 40 seconds if the helper has not ended.
    deadline->start(request.timeout + helperGrace);

    process->start(program, {QString::fromLatin1(HttpsHelper::argument)});
    process->write(HttpHelperExchange::encodeRequest(request));
    // Closing the write channel gives the child end-of-file, which ends its readStandardInput
    // loop.
    process->closeWriteChannel();
    return std::make_unique<HelperHandle>(process);
}

} // namespace quillet
