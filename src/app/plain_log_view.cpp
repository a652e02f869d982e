// QPlainTextEdit-based activity log (to be written).
