#include "platform/app/Handler.h"

BHandler::BHandler(const char* name) : name_(name ? name : "") {}

BHandler::~BHandler() = default;

// Messages nobody handles are dropped.
void BHandler::MessageReceived(BMessage*) {}
