/*
 * Holds the request texts as compile-time constants that Request.cpp places in the "query" member
 * of a POST body. The values travel apart from the text, as a "variables" object, so nothing is
 * ever spliced into a document. Two things must therefore agree between the files: the names after
 * $ with the keys of that object, and the root field with the "data." path where the answer is
 * read.
 */
#pragma once
// The GraphQL documents of the account and store service, sent exactly as written here: the
// service's side compares some of them as text, so their spacing is part of the interface.
#include <string_view>

namespace Render::Apis::Documents {

// One line of a document per line of code:
// clang-format off
inline constexpr std::string_view LoginDocument =
    "mutation($email: String!,$password: String!, $lang: String) {\n"
    "                    firebaseLogin(email: $email,password: $password,lang: $lang){\n"
    "                        uuid, token, email, email_verified, firebase\n"
    "                    }\n"
    "                }";

// Differs from the login by the nullable $register input, which carries the client kind and the
// store the sign-up came from. The selected fields are the same, so SignInWith can handle both
// answers.
inline constexpr std::string_view SigninDocument =
    "mutation($email: String!,$password: String!,$lang: String, $register: UserRegisterInput) {\n"
    "                    firebaseSignin(email: $email,password: $password,lang: $lang,register:$register){\n"
    "                        uuid, token, email, email_verified, firebase\n"
    "                    }\n"
    "                }";

// Names no account: the only thing in the request that can tell whose address is meant is the
// stored token PostAsync adds as a header.
inline constexpr std::string_view SendEmailVerificationDocument =
    "mutation($lang: String) {\n"
    "                    firebaseSendEmailVerification(lang: $lang)\n"
    "                }";

// Takes the address as a variable, so unlike the verification e-mail it can be asked for without a
// stored token.
inline constexpr std::string_view SendPasswordResetEmailDocument =
    "mutation (\n"
    "                                $email: String!\n"
    "                                $lang: String\n"
    "                            ) {\n"
    "                                firebaseSendPasswordResetEmail(\n"
    "                                email: $email,\n"
    "                                lang: $lang\n"
    "                                )\n"
    "                            }";

// The arguments stand on separate lines without commas, which GraphQL treats as mere white space.
// No fields are selected, so the caller gets the configuration as the service shapes it.
inline constexpr std::string_view GetStoreConfigDocument =
    "query (\n"
    "                              $id: UInt!\n"
    "                              $path: String\n"
    "                            ) {\n"
    "                              getStoreConfig(\n"
    "                                id: $id\n"
    "                                path: $path\n"
    "                              )\n"
    "                            }";

// Both times are required, so a new record already needs an end; AddStorePlayTime sends the same
// instant twice. Only the uuid is asked back, since it is all that SetStorePlayTime needs later.
inline constexpr std::string_view AddStorePlayTimeDocument =
    "mutation (\n"
    "                                  $store_id: UInt!\n"
    "                                  $type: String!\n"
    "                                  $started_at: DateTime!\n"
    "                                  $ended_at: DateTime!\n"
    "                                  $client: String\n"
    "                                  $device: String\n"
    "                                  $meta: JSON\n"
    "                                ) {\n"
    "                                  addStorePlayTime (\n"
    "                                    store_id: $store_id\n"
    "                                    type: $type\n"
    "                                    started_at: $started_at\n"
    "                                    ended_at: $ended_at\n"
    "                                    client: $client\n"
    "                                    device: $device\n"
    "                                    meta: $meta\n"
    "                                  ) {\n"
    "                                    uuid\n"
    "                                  }\n"
    "                                }";

// Addresses a record by the uuid that AddStorePlayTimeDocument returned. There is no start time
// among the variables, so an update can only send a new end and status.
inline constexpr std::string_view SetStorePlayTimeDocument =
    "mutation (\n"
    "                                  $uuid: UUID!\n"
    "                                  $ended_at: DateTime!\n"
    "                                  $status: UInt\n"
    "                                ) {\n"
    "                                  setStorePlayTime (\n"
    "                                    uuid: $uuid\n"
    "                                    ended_at: $ended_at\n"
    "                                    status: $status\n"
    "                                  ) {\n"
    "                                    uuid\n"
    "                                  }\n"
    "                                }";

// clang-format on

} // namespace Render::Apis::Documents
