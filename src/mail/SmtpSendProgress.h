#pragma once

#include "platform/mail/SmtpTransport.h"

#include <functional>

class QWidget;

// Runs a send off the window's thread while the window answers: a modal progress window shows how
// much has gone and offers "Detener", which asks the send to stop (through its control). Returns
// when the work has ended, stopped or not.
void RunSmtpSendWhileAnswering(const std::function<void(parvela::mail::SmtpSendControl &)> &work, QWidget *parent = nullptr);
