# Bundle building lives here once the plug-in skeleton exists.
