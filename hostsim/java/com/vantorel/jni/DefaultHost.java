package com.vantorel.jni;

/** A host that takes every answer of {@link Host}'s own: it opens no page and knows nothing. */
public class DefaultHost implements Host {
}
